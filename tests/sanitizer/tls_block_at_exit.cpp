// The sanitizer runtime's options against its fault with dynamic thread-local blocks: a block that
// malloc places 16 bytes into a page is taken for an old glibc's block behind a header, the two
// words before it (the allocator's own header) are read as its place and size, and the leak check
// at exit then scans that nonsense and dies ("Tracer caught signal 11"), whatever the program did.
// This walks the heap until the next small block starts 16 bytes into a page, has the dynamic
// linker put the library's block there, and exits; the suite's options must see it exit cleanly.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
constexpr std::size_t blockSize = 16;  // the counter's block: two longs
constexpr std::uintptr_t page = 4096;
constexpr std::uintptr_t takenForHeader = 16;  // the old glibc header's size
constexpr int mostBlocks = 1 << 20;
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], dlerror());
        return 2;
    }
    auto touchCounter = reinterpret_cast<long* (*)()>(dlsym(library, "touchCounter"));
    if (touchCounter == nullptr) {
        std::fprintf(stderr, "%s has no touchCounter\n", argv[1]);
        return 2;
    }
    // Blocks of one size come one after another at a fixed stride; the walk stops where the next
    // one would start 16 bytes into a page. They are kept, so the next block of the size is that one.
    std::vector<void*> kept;
    kept.reserve(mostBlocks);
    std::uintptr_t last = 0;
    bool placed = false;
    while (!placed && static_cast<int>(kept.size()) < mostBlocks) {
        kept.push_back(std::malloc(blockSize));
        const auto at = reinterpret_cast<std::uintptr_t>(kept.back());
        placed = last != 0 && at > last && (2 * at - last) % page == takenForHeader;
        last = at;
    }
    const auto block = reinterpret_cast<std::uintptr_t>(touchCounter());
    if (block % page != takenForHeader) {
        std::fprintf(stderr, "the library's block came at %#lx, not 16 bytes into a page: the walk no "
                     "longer sets the fault up\n", static_cast<unsigned long>(block));
        return 3;
    }
    std::printf("the library's block is at %#lx, after %zu blocks\n",
                static_cast<unsigned long>(block), kept.size());
    for (void* p : kept) std::free(p);
    return 0;
}
