// The module's front door on Linux, as small as a program can be: statically linked, it runs its first
// instruction a fraction of a millisecond after the host starts it, where the module itself spends its
// first tens of milliseconds in the dynamic loader, mapping the toolkit and the database client.
// A hang-up, SIGTERM or SIGINT in those milliseconds would kill the module by default, leaving the
// host's row unprocessed. So this door holds the three signals back (the mask survives exec), keeps core
// files off (the module holds the bureau's passwords) and replaces itself with the module, which takes
// the held signals once it can close its window the normal way. Same process, same arguments.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <sys/resource.h>
#include <unistd.h>

int main(int, char** argv) {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGHUP, SIGTERM, SIGINT}) {
        struct sigaction current = {};
        sigaction(signal, nullptr, &current);
        // A signal the parent set to be ignored stays ignored: that was asked for.
        if (current.sa_handler != SIG_IGN)
            sigaddset(&held, signal);
    }
    sigprocmask(SIG_BLOCK, &held, nullptr);
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    // The module lies beside this program.
    static const char kModule[] = "ConsultaSCPC.bin";
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - sizeof kModule - 1);
    if (length <= 0) {
        std::fprintf(stderr, "ConsultaSCPC: não foi possível localizar o programa: %s\n", std::strerror(errno));
        return 127;
    }
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    std::strcpy(slash ? slash + 1 : path, kModule);
    execv(path, argv);
    std::fprintf(stderr, "ConsultaSCPC: não foi possível iniciar %s: %s\n", path, std::strerror(errno));
    return 127;
}
