// kordo --serve: the server's engine and device model without a screen, on COMn.
#pragma once

#include <string>

namespace kordo {

// Answers the requests on port (0 to 3: COM1 to COM4, by the port rule) from the initial model,
// or from the model file at modelPath when one is named; writes each exchange to standard output
// as sork.rep records it and, when SIGTERM, SIGHUP or SIGINT comes or standard input ends, a
// summary to standard error. Returns the exit code: 0 after a run, 1 when the model file or the
// port could not be had or the output could not be written.
int Serve(int port, const std::string& modelPath);

}  // namespace kordo
