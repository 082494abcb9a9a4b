// Linked with the whole of one library of the store client and only the libraries it declares:
// the program links only when that library leaves nothing undefined.
int main() { return 0; }
