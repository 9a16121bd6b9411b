// The product's names that the code spells: its main program, its registry
// keys, its file classes and its dialog templates. Every layer includes it;
// the resource script does not (it names the templates itself).
#pragma once

#define QZ_PRODUCT_KEY "Software\\Quonzel"
#define QZ_PROGRAM_FILE "Quonzel.exe"
#define QZ_NATIVE_CLASS "Quonzel"
#define QZ_ZIP_CLASS "Quonzel.ZIP"

// The main program, beside this one.
const char kProgramFile[] = QZ_PROGRAM_FILE;

// The product key: the setup choices below HKCU, the machine-wide records of
// previous owners and links below HKLM.
const char kProductKey[] = QZ_PRODUCT_KEY;
const char kOwnerRecordKey[] = QZ_PRODUCT_KEY "\\Associations";
const char kLinkRecordKey[] = QZ_PRODUCT_KEY "\\Links";
// Below HKLM: the main program's application path and the installed-programs entry.
const char kAppPathKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" QZ_PROGRAM_FILE;
// The installed-programs entry's publisher.
const char kPublisher[] = "Quonzel";
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quonzel archiver";

// The product's file classes: its own archives, ZIP archives, recovery volumes.
const char kNativeClass[] = QZ_NATIVE_CLASS;
const char kZipClass[] = QZ_ZIP_CLASS;
const char kRecoveryClass[] = "Quonzel.REV";

// Dialog templates of res/uninstall.rc.
const char kSetupDialog[] = "SETUPDLG";
const char kContextItemsDialog[] = "CONTEXTITEMS";
const char kDoneDialog[] = "DONEDLG";
const char kProgressDialog[] = "PROGRESSDLG";
const char kInUseDialog[] = "INUSEDLG";
