// zentrova-cli: the switch's port commands from a console or a script.
#include <windows.h>

#include <string>
#include <vector>

#include "Commands.h"
#include "Console.h"
#include "Options.h"
#include "Utf8.h"

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(utf8::FromWide(argv[i]));

    cli::ParseOutcome parsed = cli::ParseCommandLine(args);
    if (!parsed.run) {
        (parsed.exitCode == cli::kExitOk ? cli::Out() : cli::Err()).Write(parsed.text);
        return parsed.exitCode;
    }
    cli::InstallInterruptHandler();
    return cli::RunCommand(parsed.options);
}
