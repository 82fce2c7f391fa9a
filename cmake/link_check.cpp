// The entry of a layer's link check: the executable exists to be linked.
int main() { return 0; }
