// skirmish-pack: packs map files into an asset bundle.
//   skirmish-pack OUT.rz SCENE=MAPFILE [SCENE=MAPFILE ...]
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/bundle/bundle.h"

// Returns 2 for bad arguments and 1 for a file that cannot be read or written. All maps are read
// into memory before Write, so a bad argument late in the list leaves OUT.rz untouched.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: skirmish-pack OUT.rz SCENE=MAPFILE [SCENE=MAPFILE ...]\n");
        return 2;
    }
    std::vector<engine::BundleEntry> entries;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // The first '=' splits the argument, so a path may contain one but a scene name may not:
        // "Arena=maps/a=b" gives scene "Arena" and file "maps/a=b". An empty side is refused.
        size_t eq = arg.find('=');
        if (eq == 0 || eq == std::string::npos || eq + 1 == arg.size()) {
            std::fprintf(stderr, "skirmish-pack: '%s' is not SCENE=MAPFILE\n", arg.c_str());
            return 2;
        }
        std::ifstream in(arg.substr(eq + 1), std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "skirmish-pack: cannot read %s\n", arg.substr(eq + 1).c_str());
            return 1;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        entries.push_back({arg.substr(0, eq), engine::BundleEntryKind::Scene, ss.str()});
    }
    std::string error;
    if (!engine::AssetBundle::Write(argv[1], entries, error)) {
        std::fprintf(stderr, "skirmish-pack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
