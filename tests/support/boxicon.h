// Which of the system's standard icons a message box of any process shows.
// An icon handle of another process cannot be read, and Wine answers no
// icon query across processes: the box's icon control is read off the
// screen and compared with the standard icons drawn here.
#pragma once
#include <windows.h>
#include <string>

namespace boxicon {

// "error", "question", "warning", "information" or "application"; "" when
// the box shows no icon or none of them could be read off the screen.
std::string ShownIcon(HWND box);

}  // namespace boxicon
