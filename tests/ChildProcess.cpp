// What children have in common on every platform; the rest is in ChildProcessPosix.cpp
// and ChildProcessWindows.cpp.
#include "ChildProcess.h"

namespace tervox {
namespace test {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args, const std::string& out,
                           const std::string& err) {
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    Streams streams;
    streams.out = out;
    streams.err = err;
    start(words, streams);
}

}  // namespace test
}  // namespace tervox
