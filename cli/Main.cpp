// zentrova-cli: the switch's port commands from a console or a script.
#include <windows.h>

#include <string>
#include <vector>

#include "Commands.h"
#include "Console.h"
#include "Options.h"
#include "OutputTarget.h"
#include "Utf8.h"

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(utf8::FromWide(argv[i]));

    // Messages and help go, redirected, in the code page the shell decodes
    // them with; a command's output in its own encoding (OutputTarget).
    base::WriteTextInShellCodePage();
    cli::ParseOutcome parsed = cli::ParseCommandLine(args);
    if (!parsed.run) {
        if (parsed.exitCode != cli::kExitOk) {
            base::Err().Write(parsed.text);
            return parsed.exitCode;
        }
        if (!base::Out().Write(parsed.text)) {
            cli::ReportOutputFailure();
            return cli::kExitOutputFailed;
        }
        return cli::kExitOk;
    }
    base::InstallInterruptHandler();
    return cli::RunCommand(parsed.options);
}
