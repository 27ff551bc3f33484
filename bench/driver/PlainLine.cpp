// The yardstick for the tool's start-up: a plain C++ program that prints one line.
#include <iostream>

int main() {
    std::cout << "levelset-tool\n";
}
