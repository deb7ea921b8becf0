// zentrova-switch-sim: a simulated PoE switch on a loopback address, for
// developing and testing the desktop tool without a device.
#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "options.h"
#include "switch_server.h"

using namespace zentrova::sim;

int main(int argc, char** argv) {
  std::string program =
      argc > 0 && argv[0][0] ? argv[0] : "zentrova-switch-sim";
  program = program.substr(program.rfind('/') + 1);
  const ParseResult parsed =
      ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.outcome == ParseOutcome::kHelp) {
    std::fputs(HelpText(program).c_str(), stdout);
    return 0;
  }
  if (parsed.outcome == ParseOutcome::kError) {
    std::fprintf(stderr, "zentrova-switch-sim: %s\n", parsed.error.c_str());
    return 2;
  }
  const Options& options = parsed.options;

  // A client that hangs up mid-answer must not end the process. SIGINT and
  // SIGTERM are taken by a thread of their own, which stops the server; the
  // worker threads inherit the blocked mask.
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    SwitchServer server(options);
    std::string error;
    if (!server.Bind(error)) {
      std::fprintf(stderr, "zentrova-switch-sim: %s\n", error.c_str());
      return 1;
    }
    std::string faults;
    for (const auto& f : AllFaults()) {
      if (options.Has(f.fault))
        faults += std::string(faults.empty() ? "" : ",") + f.name;
    }
    for (const Hang& h : options.hangs) {
      char text[64];
      std::snprintf(text, sizeof text, "hang=%d@%g", h.port, h.seconds);
      faults += std::string(faults.empty() ? "" : ",") + text;
    }
    std::printf(
        "zentrova-switch-sim: %d ports, user \"%s\", realm \"%s\", faults: "
        "%s\n",
        options.portCount, options.user.c_str(), kRealm,
        faults.empty() ? "none" : faults.c_str());
    std::fflush(stdout);
    // The devices' first lines ("device N up ...") come before the ready
    // line, so a test that waits for it finds them listening.
    if (!server.StartDevices(error)) {
      std::fprintf(stderr, "zentrova-switch-sim: %s\n", error.c_str());
      return 1;
    }
    std::printf("listening on %s:%d\n", options.address.c_str(), options.port);
    std::fflush(stdout);

    std::thread signalWaiter([&server, stopSignals] {
      int sig = 0;
      sigwait(&stopSignals, &sig);
      server.Stop();
    });
    const bool ok = server.Run();
    if (!ok) {
      // Ended by failure rather than a signal: wake the waiter so it can be
      // joined.
      pthread_kill(signalWaiter.native_handle(), SIGTERM);
    }
    signalWaiter.join();
    std::printf("stopped\n");
    std::fflush(stdout);
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zentrova-switch-sim: %s\n", e.what());
    return 1;
  }
}
