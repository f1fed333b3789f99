/* The smallest Windows program: only its resources matter to the tests. */
int main(void) {
    return 0;
}
