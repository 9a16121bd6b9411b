// The context-menu items dialog opened from the setup dialog: its defaults,
// what OK and Cancel write, and that its choices outlive a cancelled setup.
#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/support/setupdriver.h"

namespace {

// Drives the context-menu items dialog in a real setup process and checks its boxes and the
// registry afterwards. Each test starts from a deleted product key, opens the setup dialog and
// then the items dialog, toggles boxes, and leaves by OK or by one of the cancel ways. The items
// dialog has to be gone before the setup dialog is used again. Expected states come from one table
// of control, value name and default, so tests state only what differs from the defaults.
struct Item {
    int id;
    const char* name;
    bool byDefault;
};
const Item kItems[11] = {
    {IDC_ITEM_EXTRACT_FILES, "ExtrTo", true},   {IDC_ITEM_EXTRACT_HERE, "ExtrHere", true},
    {IDC_ITEM_EXTRACT_TO, "Extr", true},        {IDC_ITEM_EXTRACT_EACH, "ExtrSep", true},
    {IDC_ITEM_OPEN_SFX, "OpenSFX", true},       {IDC_ITEM_ADD_TO, "AddTo", true},
    {IDC_ITEM_ADD_ARCHIVE, "AddArc", true},     {IDC_ITEM_EMAIL_ARCHIVE, "EmailArc", true},
    {IDC_ITEM_EMAIL_OPTIONS, "EmailOpt", true}, {IDC_ITEM_TEST, "Test", false},
    {IDC_ITEM_CONVERT, "Convert", false},
};
// Full path below HKCU for the wintest calls; the setupdriver checks take the same key without the
// product prefix, as "Setup\\MenuItems".
const char kItemsKey[] = "Software\\Quonzel\\Setup\\MenuItems";

class ContextItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Values left by an earlier test would replace the defaults these tests start from, so the
        // key goes before any process is started.
        setupdriver::DeleteProductKey();
        install = setupdriver::MakeInstall("ctxitems");
    }
    void TearDown() override
    {
        // Waits before the folder is removed, because Windows does not delete the file of a
        // program that is still running.
        if (proc.handle) wintest::WaitProcess(proc, 100);
        wintest::RemoveTree(install.folder);
    }
    // Setup dialog, then its "Context menu items..." button.
    HWND OpenItems()
    {
        proc = setupdriver::StartSetup(install);
        setup = setupdriver::WaitForSetupDialog(proc.pid);
        // The null result reaches the caller's ASSERT_TRUE, which ends the test there.
        if (!setup) return nullptr;
        // Posted, not sent: a sent click returns only after its handler, and a handler showing a
        // modal dialog would hold the test until that dialog closed.
        setupdriver::PostClick(setup, IDC_CONTEXT_ITEMS);
        return setupdriver::WaitForContextItems(proc.pid);
    }
    void CancelSetup()
    {
        // The owner of a modal dialog is disabled while it is open, so this shows that control is
        // back with the setup dialog. A failed ASSERT_TRUE leaves only this helper, not the
        // calling test.
        ASSERT_TRUE(IsWindowEnabled(setup)) << "setup dialog still disabled";
        setupdriver::PressEscape(setup);
        EXPECT_EQ(wintest::WaitProcess(proc, 15000), 0);
    }
    installation::Installation install;
    wintest::Process proc;
    HWND setup = nullptr;
};

TEST_F(ContextItemsTest, FirstUseChecksAllButTestAndConvert)
{
    HWND items = OpenItems();
    ASSERT_TRUE(items);
    EXPECT_EQ(GetWindow(items, GW_OWNER), setup);
    for (const Item& it : kItems) EXPECT_EQ(setupdriver::IsChecked(items, it.id), it.byDefault) << it.name;
    // The ampersand marks the keyboard mnemonic and is part of the control's text, so a moved
    // shortcut fails here too.
    EXPECT_EQ(wintest::ControlText(items, IDC_ITEM_TEST), "Test a&rchive");
    EXPECT_EQ(wintest::ControlText(items, IDC_ITEM_CONVERT), "Con&vert archive...");
    setupdriver::PostClick(items, IDCANCEL);
    ASSERT_TRUE(wintest::WaitWindowGone(items));
    CancelSetup();
}

TEST_F(ContextItemsTest, ShowsTheStoredItems)
{
    // Written before the dialog opens and chosen against the defaults: one item on by default is
    // turned off, two that are off are turned on.
    wintest::WriteDword(HKEY_CURRENT_USER, kItemsKey, "ExtrTo", 0);
    wintest::WriteDword(HKEY_CURRENT_USER, kItemsKey, "Test", 1);
    wintest::WriteDword(HKEY_CURRENT_USER, kItemsKey, "Convert", 7);  // any value but 0 is on
    HWND items = OpenItems();
    ASSERT_TRUE(items);
    for (const Item& it : kItems) {
        // ExtrTo is expected off, Test and Convert on. The other eight have no stored value and
        // must show their defaults even though the key exists. The >= relies on Test and Convert
        // having the highest ids in the table.
        bool want = it.id == IDC_ITEM_EXTRACT_FILES ? false : it.id >= IDC_ITEM_TEST ? true : it.byDefault;
        EXPECT_EQ(setupdriver::IsChecked(items, it.id), want) << it.name;
    }
    setupdriver::PostClick(items, IDCANCEL);
    ASSERT_TRUE(wintest::WaitWindowGone(items));
    CancelSetup();
}

TEST_F(ContextItemsTest, OkWritesAllElevenValuesAndTheyOutliveACancelledSetup)
{
    HWND items = OpenItems();
    ASSERT_TRUE(items);
    // A click toggles, so these results depend on the defaults: ExtrHere goes from 1 to 0 and Test
    // from 0 to 1.
    setupdriver::Click(items, IDC_ITEM_EXTRACT_HERE);  // "Extract Here" off
    setupdriver::Click(items, IDC_ITEM_TEST);  // "Test archive" on
    setupdriver::PostClick(items, IDOK);
    ASSERT_TRUE(wintest::WaitWindowGone(items));
    for (const Item& it : kItems) {
        bool want = it.id == IDC_ITEM_EXTRACT_HERE ? false : it.id == IDC_ITEM_TEST ? true : it.byDefault;
        // Untouched items are checked too, Convert with an explicit 0: OK stores the full set and
        // not just the changes.
        EXPECT_TRUE(setupdriver::ProductDwordIs("Setup\\MenuItems", it.name, want ? 1 : 0));
    }
    // Taken while the setup dialog is still open, so the later comparison shows exactly what
    // cancelling it changes.
    const std::string itemsOnly = setupdriver::ProductDump();
    CancelSetup();
    // Esc in the setup dialog: the items stay, none of its own choices is stored.
    EXPECT_EQ(setupdriver::ProductDump(), itemsOnly);
    // Equal dumps would not reveal setup choices stored before the snapshot, so those values are
    // looked up one by one.
    for (const char* key : setupdriver::kTypeKeys) EXPECT_FALSE(setupdriver::ProductValueExists(key, "Set")) << key;
    for (const setupdriver::LinkValue& v : setupdriver::kChoiceValues)
        EXPECT_FALSE(setupdriver::ProductValueExists(v.key, v.name)) << v.name;
}

TEST_F(ContextItemsTest, OkInTheSetupDialogKeepsTheItemsWrittenBefore)
{
    HWND items = OpenItems();
    ASSERT_TRUE(items);
    setupdriver::Click(items, IDC_ITEM_EXTRACT_FILES);
    setupdriver::PostClick(items, IDOK);
    ASSERT_TRUE(wintest::WaitWindowGone(items));
    setupdriver::Click(setup, IDC_PROGRAM_GROUP);  // no program group to open afterwards
    setupdriver::PostClick(setup, IDOK);
    HWND done = setupdriver::WaitForDoneDialog(proc.pid);
    ASSERT_TRUE(done);
    setupdriver::PostClick(done, IDOK);
    EXPECT_EQ(wintest::WaitProcess(proc, 30000), 0);
    // ExtrTo holds the changed choice and Convert an untouched default. ShellExt proves that the
    // setup dialog did store its own choices, so the items survived a real write.
    EXPECT_TRUE(setupdriver::ProductDwordIs("Setup\\MenuItems", "ExtrTo", 0));
    EXPECT_TRUE(setupdriver::ProductDwordIs("Setup\\MenuItems", "Convert", 0));
    EXPECT_TRUE(setupdriver::ProductDwordIs("Setup", "ShellExt", 1));
}

// One way to leave the dialog without OK; name becomes the suffix of the test name and so may hold
// only letters, digits and underscores.
struct CancelWay {
    const char* name;
    void (*act)(HWND);
};
void PressCancel(HWND items) { setupdriver::PostClick(items, IDCANCEL); }
const CancelWay kCancelWays[] = {
    {"CancelButton", PressCancel},
    {"EscapeKey", setupdriver::PressEscape},
    {"CloseBox", setupdriver::CloseByCloseBox},
};

class ContextItemsCancelTest : public ContextItemsTest, public ::testing::WithParamInterface<CancelWay> {};

TEST_P(ContextItemsCancelTest, WritesNothing)
{
    HWND items = OpenItems();
    ASSERT_TRUE(items);
    // One box is turned off and one on, so there are changes in both directions to discard.
    setupdriver::Click(items, IDC_ITEM_EXTRACT_FILES);
    setupdriver::Click(items, IDC_ITEM_CONVERT);
    GetParam().act(items);
    ASSERT_TRUE(wintest::WaitWindowGone(items));
    // Even an empty key would fail. It is checked before the setup dialog closes, so the result
    // belongs to the items dialog alone.
    EXPECT_FALSE(wintest::KeyExists(HKEY_CURRENT_USER, kItemsKey));
    CancelSetup();
    EXPECT_EQ(setupdriver::ProductDump(), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, ContextItemsCancelTest, ::testing::ValuesIn(kCancelWays),
                         [](const ::testing::TestParamInfo<CancelWay>& i) { return std::string(i.param.name); });

}  // namespace
