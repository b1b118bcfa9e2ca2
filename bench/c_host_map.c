/* The floor of a host that attaches: a C program that maps the region's
 * shared-memory object (its name the first argument) read-only and ends,
 * reading nothing of it. */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 3;
    int fd = shm_open(argv[1], O_RDONLY, 0);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return 3;
    void* view = mmap(0, (size_t)st.st_size, PROT_READ, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) return 3;
    close(fd);
    return 0;
}
