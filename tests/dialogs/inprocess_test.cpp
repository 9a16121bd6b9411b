// The completion dialog made in this process from the program's own
// template: a font can only be read by the process that owns the window.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "lang/messages.h"
#include "setupui/dialogs.h"
#include "tests/support/wintest.h"

namespace {

class DoneDialogInProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResourceModule = GetModuleHandleA(NULL);
        BoldFont = CreateFontA(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
        ASSERT_TRUE(BoldFont);
        SilentMode = false;
        dialog = CreateDialogParamA(ResourceModule, "DONEDLG", NULL, DoneDialogProc, 0);
        ASSERT_TRUE(dialog) << GetLastError();
    }
    void TearDown() override
    {
        if (dialog) DestroyWindow(dialog);
        DeleteObject(BoldFont);
        BoldFont = NULL;
    }
    HWND dialog = nullptr;
};

LONG FontWeight(HFONT font)
{
    LOGFONTA lf;
    if (!font || GetObjectA(font, sizeof lf, &lf) != sizeof lf) return -1;
    return lf.lfWeight;
}

TEST_F(DoneDialogInProcess, TheClosingLineIsBoldAndTheOthersAreNot)
{
    HFONT closing = (HFONT)SendDlgItemMessageA(dialog, 5107, WM_GETFONT, 0, 0);
    EXPECT_EQ(closing, BoldFont);
    EXPECT_EQ(FontWeight(closing), FW_BOLD);
    for (int id : {5101, 5102, IDOK}) {
        HFONT font = (HFONT)SendDlgItemMessageA(dialog, id, WM_GETFONT, 0, 0);
        EXPECT_NE(font, BoldFont) << id;
        EXPECT_LT(FontWeight(font), FW_BOLD) << id;
    }
}

TEST_F(DoneDialogInProcess, ShowsTheCurrentDirectoryAndTheDialogIcon)
{
    char cwd[1024];
    GetCurrentDirectoryA(sizeof cwd, cwd);
    EXPECT_EQ(wt::ControlText(dialog, 5101), cwd);
    EXPECT_EQ((HICON)SendMessageA(dialog, WM_GETICON, ICON_BIG, 0), DialogIcon);
}

TEST(DoneDialogSilent, ClosesDuringItsInitialisation)
{
    ResourceModule = GetModuleHandleA(NULL);
    SilentMode = true;
    DWORD start = GetTickCount();
    INT_PTR result = DialogBoxParamA(ResourceModule, "DONEDLG", NULL, DoneDialogProc, 0);
    SilentMode = false;
    EXPECT_EQ(result, 1);
    EXPECT_LT(GetTickCount() - start, 5000u);
}

}  // namespace
