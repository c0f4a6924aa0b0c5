// A library opened at run time whose thread-local counter the dynamic linker gives each thread on
// first use, in a small block from malloc: the kind of block Mesa's driver makes for the game.
thread_local long counter[2];

extern "C" long* touchCounter() {
    ++counter[0];
    return counter;
}
