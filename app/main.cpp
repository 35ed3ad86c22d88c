// Placeholder entry point until the front end lands.
#include <cstdio>
int main() {
    std::puts("wavetap: front end not built yet");
    return 0;
}
