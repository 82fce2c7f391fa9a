// The program a test associates with its documents: opened with a
// document's path, it writes that path into the file PATH.opened. The
// text is written under another name first and renamed once it is closed,
// so that PATH.opened appears whole.
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    char name[1024], partial[1040];
    std::snprintf(name, sizeof name, "%s.opened", argv[1]);
    std::snprintf(partial, sizeof partial, "%s.partial", name);
    std::FILE* f = std::fopen(partial, "wb");
    if (!f) return 1;
    std::fputs(argv[1], f);
    if (std::fclose(f) != 0) return 1;
    return std::rename(partial, name) == 0 ? 0 : 1;
}
