/*
 * Starts external programs detached from the host by forking twice. launchDetached resolves the
 * program to an executable path and builds the argument vector before any fork. An intermediate
 * child forks the real program and exits at once, so the parent only waits for that short-lived
 * child. openWithDesktop passes one target to xdg-open through it.
 */
#include "controls/DesktopLauncher.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zarvo
{

namespace
{
// A name holding a slash is taken as a path and only checked for execute permission. Otherwise
// each non-empty PATH folder is tried in order, with a default list when PATH is unset. An empty
// result means not found.
std::string findProgram (const juce::String& program)
{
    if (program.isEmpty())
        return {};
    if (program.containsChar ('/'))
        return access (program.toRawUTF8(), X_OK) == 0 ? program.toStdString() : std::string();

    const char* path = std::getenv ("PATH");
    for (const auto& folder : juce::StringArray::fromTokens (path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin", ":", {}))
    {
        if (folder.isEmpty())
            continue;
        const auto candidate = (folder + "/" + program).toStdString();
        if (access (candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}
} // namespace

bool launchDetached (const juce::String& program, const juce::StringArray& arguments)
{
    const auto executable = findProgram (program);
    if (executable.empty())
        return false;

    // Everything the children need is made before the fork: after it, a child of a threaded
    // process may only make async-signal-safe calls.
    std::vector<std::string> words { program.toStdString() };
    // argv[0] is the name as given, not the resolved path; the arguments follow it.
    for (const auto& argument : arguments)
        words.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);

    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        // The intermediate child forks again and exits, so the grandchild is adopted by the system
        // rather than left as the host's child.
        const pid_t grandchild = fork();
        if (grandchild == 0)
        {
            // Closes every descriptor from 3 upward in the grandchild before exec.
            syscall (SYS_close_range, 3u, UINT_MAX, 0u);
            execv (executable.c_str(), argv.data());
            // Reached only when execv fails.
            _exit (127);
        }
        // The intermediate child's status tells the parent whether the second fork worked: 0 when
        // it did, 1 when it did not.
        _exit (grandchild < 0 ? 1 : 0);
    }

    int status = 0;
    pid_t waited;
    // Retries the wait whenever a signal interrupts it.
    do
        waited = waitpid (child, &status, 0);
    while (waited < 0 && errno == EINTR);

    // A host that reaps its children itself may have taken the status first.
    return waited < 0 || (WIFEXITED (status) && WEXITSTATUS (status) == 0);
}

bool openWithDesktop (const juce::String& target)
{
    return launchDetached ("xdg-open", { target });
}

} // namespace zarvo
