// Looking at the windows of this process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace vishost {

// Top-level windows of this process, in stacking order (topmost first).
std::vector<HWND> ProcessTopLevelWindows();

// All descendants of `parent`.
std::vector<HWND> ChildWindows(HWND parent);

std::string ClassNameOf(HWND hwnd);
std::string TitleOf(HWND hwnd);

// "hwnd=0x... class="..." title="..." visible=N", for log lines.
std::string DescribeWindow(HWND hwnd);

}  // namespace vishost
