// The program's entry point. Until the engine's window and frame loop stand,
// it only reports that it is there.
#include <cstdio>

int main() {
    std::printf("Tovmira 2.90\n");
    return 0;
}
