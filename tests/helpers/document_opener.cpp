// The program a test associates with its documents: opened with a
// document's path, it writes that path into the file PATH.opened.
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    char name[1024];
    std::snprintf(name, sizeof name, "%s.opened", argv[1]);
    std::FILE* f = std::fopen(name, "wb");
    if (!f) return 1;
    std::fputs(argv[1], f);
    return std::fclose(f) == 0 ? 0 : 1;
}
