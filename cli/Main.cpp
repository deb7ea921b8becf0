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

    // Messages and text for a person go, redirected, in the code page the
    // shell decodes them with; JSON and CSV stay UTF-8.
    base::Err().SetRedirectedCodePage(base::ShellCodePage());
    cli::ParseOutcome parsed = cli::ParseCommandLine(args);
    if (parsed.run && parsed.options.format == cli::Format::kText)
        base::Out().SetRedirectedCodePage(base::ShellCodePage());
    if (!parsed.run) {
        if (parsed.exitCode != cli::kExitOk) {
            base::Err().Write(parsed.text);
            return parsed.exitCode;
        }
        base::Out().SetRedirectedCodePage(base::ShellCodePage());
        if (!base::Out().Write(parsed.text)) {
            cli::ReportOutputFailure();
            return cli::kExitOutputFailed;
        }
        return cli::kExitOk;
    }
    base::InstallInterruptHandler();
    return cli::RunCommand(parsed.options);
}
