// Links the installed library, saves a root value into a temporary file and reads it back.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <tinyxml.h>
#include <tervox/PathUtil.h>
#include <tervox/Settings.h>
#include <tervox/TiXmlUtil.h>

using tervox::internal::PathUtil;
using tervox::internal::Settings;
using tervox::internal::TiXmlUtil;

// The exit status names the step that failed: 1 folder, 2 save, 3 load or version, 4 attribute.
int main() {
    // mkdtemp writes the final name over the X characters, so this must be an array, not a pointer
    // to a literal.
    char folder[] = "/tmp/tervox-package-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string path = std::string(folder) + "/Settings.xml";

    Settings writer(path.c_str());
    writer.setVersion("package-check");
    if (!writer.save()) return 2;

    // A second object can know the version only from the file.
    Settings reader(path.c_str());
    if (!reader.load() || std::string(reader.getVersion()) != "package-check") return 3;

    TiXmlElement element("Probe");
    TiXmlUtil::setAttribute(&element, "on", true);
    bool on = false;
    TiXmlUtil::getAttribute(&element, "on", on);
    if (!on) return 4;

    std::printf("consumer: loaded %s from %s\n", reader.getVersion(), PathUtil::getCurrentDllPath());
    unlink(path.c_str());
    // The folder must be empty by now, hence the unlink first.
    rmdir(folder);
    return 0;
}
