#include <iostream>

#include "app/CommandLine.h"
#include "app/ui/Desktop.h"

int main(int argc, char** argv)
{
    if (argc > 1) {
        qorvane::CommandIo io{std::cin, std::cout, std::cerr, qorvane::ProgramDir::current()};
        return qorvane::runCommandLine(std::vector<std::string>(argv + 1, argv + argc), io);
    }
    return qorvane::runDesktop(argc, argv);
}
