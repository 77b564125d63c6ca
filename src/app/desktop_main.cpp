// qorvane-desktop: the desktop window, started by `qorvane` without arguments.
#include "shell/ui/Desktop.h"

int main(int argc, char** argv)
{
    return qorvane::runDesktop(argc, argv);
}
