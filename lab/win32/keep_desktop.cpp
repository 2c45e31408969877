// keep_desktop: holds the lab's desktop open for as long as the lab lives, and says "ready" once it is drawn.
//
// Wine closes a desktop, and ends the explorer that draws it, a second after the last program on it has ended. A
// program that starts within that second may fail to start, or lose its windows with the closing desktop; tests that
// end a program and start the next one at once would meet that now and then.

#include <windows.h>

#include <cstdio>

int wmain()
{
    GetDesktopWindow();  // Starts the explorer that draws the desktop, and waits for it.
    std::puts("ready");
    std::fflush(stdout);
    Sleep(INFINITE);
}
