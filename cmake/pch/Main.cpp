// The program the tests' precompiled header is made for
// (cmake/Precompiled.cmake): it has nothing of its own.
int main()
{
    return 0;
}
