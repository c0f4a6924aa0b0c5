// B.R;E.L.T.: escape the maze before the darkness catches you.
#include "app/App.h"

int main(int argc, char** argv) {
    return brelt::runGame(brelt::readCommandLine(argc, argv));
}
