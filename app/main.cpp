#include "app/AppShell.h"
#include "host/Display.h"

int main(int argc, char** argv)
{
    // Whatever goes wrong from here on is told to the player in a box too.
    ShowDesktopMessageBoxes();
    // The data is found wherever the game is started from.
    EnterGameDataFolder();
    return WinMain(argc, argv);
}
