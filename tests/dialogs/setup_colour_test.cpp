// What the user sees of the setup dialog's explanation: its background is
// the dialog's face colour, read from the screen. Runs alone: dialogs of
// other tests on the same display would cover it.
#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/support/setupdriver.h"

namespace {

class SetupDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setupdriver::DeleteProductKey();
        install = setupdriver::MakeInstall("setupcolour");
    }
    void TearDown() override
    {
        if (proc.handle) wintest::WaitProcess(proc, 100);
        wintest::RemoveTree(install.folder);
    }
    HWND Start()
    {
        proc = setupdriver::StartSetup(install);
        return setupdriver::WaitForSetupDialog(proc.pid);
    }
    installation::Installation install;
    wintest::Process proc;
};

TEST_F(SetupDialogTest, ExplanationHasTheDialogFaceColour)
{
    HWND dlg = Start();
    ASSERT_TRUE(dlg);
    HWND text = GetDlgItem(dlg, IDC_EXPLANATION);
    ASSERT_TRUE(text);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    ASSERT_NE(face, GetSysColor(COLOR_WINDOW)) << "the colour scheme cannot tell the two apart";
    COLORREF seen = CLR_INVALID;
    wintest::WaitUntil([&] { return (seen = setupdriver::DominantClientColour(text)) == face; }, 5000);
    EXPECT_EQ(seen, face) << std::hex << "seen " << seen << " face " << face;
    setupdriver::PressEscape(dlg);
    EXPECT_EQ(wintest::WaitProcess(proc, 15000), 0);
}

}  // namespace
