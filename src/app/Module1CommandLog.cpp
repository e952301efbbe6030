// Every external program as it really runs, in the debug log.
#include <string>

#include "app/Module1Trace.h"
#include "framework/core/Shell.h"

namespace Module1 {

// Sets one run log on fw::Shell that turns each run event into one trace line, so the debug log's
// length and rotation limits apply to every command line.
void TraceExternalCommands() {
  fw::Shell::SetRunLog([](const fw::ShellRun& run) {
    // Added only when the run has a working folder, for example " (dans /tmp)"; otherwise the
    // message ends at the command.
    const std::string where = run.folder.empty() ? "" : " (dans " + run.folder + ")";
    switch (run.kind) {
      case fw::ShellRun::Kind::Started:
        trace("Commande lancée = " + run.command + where);
        break;
      case fw::ShellRun::Kind::NotStarted:
        trace("Commande impossible à lancer (" + run.error + ") = " + run.command + where);
        break;
      case fw::ShellRun::Kind::Ended:
        // Timeout is tested first, so a run stopped for being too long is never also reported by
        // its exit code; -2 is written as a stop by signal, any other code as its number.
        if (run.timedOut) trace("Commande arrêtée, trop longue = " + run.program);
        else if (run.exitCode == -2) trace("Commande arrêtée (signal) = " + run.program);
        else trace("Commande terminée, code " + std::to_string(run.exitCode) + " = " + run.program);
        break;
    }
  });
}

}  // namespace Module1
