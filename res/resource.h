/* Resource ids shared by the resource scripts and the code. */
#pragma once

/* String table */
#define IDS_DISPLAY_NAME      5101
#define IDS_HELP_LINK         5102
#define IDS_MANUAL_LINK       5103
#define IDS_UNINSTALL_CAPTION 5104
#define IDS_UNINSTALL_DONE    5105
#define IDS_DELETE_MANUALLY   5106
#define IDS_CONFIRM_UNINSTALL 5107
#define IDS_CANNOT_OPEN_LIST  5108
#define IDS_CLASS_ARCHIVE     5109
#define IDS_CLASS_ZIP         5110
#define IDS_CLASS_VOLUME      5111
#define IDS_HOME_PAGE         5112
#define IDS_LINK_DESCRIPTION  5113
#define IDS_REBOOT_NEEDED     5114
#define IDS_FOLDER_UNUSABLE   5115
#define IDS_SETUP_UNUSABLE    5116
#define IDS_STAGE_ASSOCIATIONS 5117
#define IDS_STAGE_INTEGRATION 5118
#define IDS_STAGE_FILES       5119
#define IDS_SETUP_NO_DIALOG   5120
#define IDS_STAGE_HOLDERS     5121
/* The end of an interactive uninstall */
#define IDS_UNINSTALL_REMOVED 5122
#define IDS_RESTART_NOW       5123
#define IDS_FILES_LEFT        5124
#define IDS_PROGRAM_HELD      5125
#define IDS_NO_SCRIPT         5126
#define IDS_LAST_MESSAGE      IDS_NO_SCRIPT
/* The uninstall's stages in their order, as the progress window shows them:
   IDS_STAGE_ASSOCIATIONS, IDS_STAGE_INTEGRATION, IDS_STAGE_HOLDERS, IDS_STAGE_FILES */

/* SETUPDLG: the archive types in table order, then the other choices */
#define IDC_TYPE_KVX          5101
#define IDC_TYPE_ZIP          5102
#define IDC_TYPE_CAB          5103
#define IDC_TYPE_ARJ          5104
#define IDC_TYPE_LZH          5105
#define IDC_TYPE_ACE          5106
#define IDC_TYPE_7Z           5107
#define IDC_TYPE_TAR          5108
#define IDC_TYPE_GZ           5109
#define IDC_TYPE_UUE          5110
#define IDC_TYPE_BZ2          5111
#define IDC_TYPE_JAR          5112
#define IDC_TYPE_ISO          5113
#define IDC_TYPE_Z            5114
#define IDC_TYPE_FIRST        IDC_TYPE_KVX
#define IDC_TYPE_LAST         IDC_TYPE_Z
/* The link and shell choices, in the order of their setup flags (kFlagDesktopLink ...) */
#define IDC_DESKTOP_LINK      5115
#define IDC_STARTMENU_LINK    5116
#define IDC_PROGRAM_GROUP     5117
#define IDC_SHELL_INTEGRATION 5118
#define IDC_CASCADED_MENUS    5119
#define IDC_MENU_ICONS        5120
#define IDC_SELECT_ALL        5121
#define IDC_EXPLANATION       5122
#define IDC_CONTEXT_ITEMS     5123
#define IDC_HELP_BUTTON       9

/* CONTEXTITEMS: the context-menu items in table order */
#define IDC_ITEM_EXTRACT_FILES 101
#define IDC_ITEM_EXTRACT_HERE  102
#define IDC_ITEM_EXTRACT_TO    103
#define IDC_ITEM_EXTRACT_EACH  104
#define IDC_ITEM_OPEN_SFX      105
#define IDC_ITEM_ADD_TO        106
#define IDC_ITEM_ADD_ARCHIVE   107
#define IDC_ITEM_EMAIL_ARCHIVE 108
#define IDC_ITEM_EMAIL_OPTIONS 109
#define IDC_ITEM_TEST          110
#define IDC_ITEM_CONVERT       111
#define IDC_ITEM_FIRST         IDC_ITEM_EXTRACT_FILES
#define IDC_ITEM_LAST          IDC_ITEM_CONVERT

/* DONEDLG */
#define IDC_INSTALL_FOLDER    5101
#define IDC_RUN_PROGRAM       5102
#define IDC_READ_HELP         5103
#define IDC_VIEW_LICENSE      5104
#define IDC_ORDER             5105
#define IDC_HOME_PAGE         5106
#define IDC_THANKS            5107
#define IDC_DONE_NOTE1        5108
#define IDC_DONE_NOTE2        5109

/* PROGRESSDLG */
#define IDC_PROGRESS_STAGE    5121
#define IDC_PROGRESS_BAR      5122

/* INUSEDLG: its two answers, then the list of programs (a list box) */
#define IDC_CLOSE_PROGRAMS    5131
#define IDC_REMOVE_AT_RESTART 5132
#define IDC_INUSE_PROGRAMS    5133

#define IDC_STATIC_NOID       65535
