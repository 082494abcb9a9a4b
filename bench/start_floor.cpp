// The floor of a start: a program that loads the shared libraries the client loads and does
// nothing else (bench_start compares the client's start with it, and checks that both load the
// same libraries).
int main() { return 0; }
