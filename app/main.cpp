// B.R;E.L.T.: escape the maze before the darkness catches you.
#include "app/App.h"

int main() {
    return brelt::runGame();
}
