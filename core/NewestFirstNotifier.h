#pragma once

namespace zarvo
{

/** Calls notify on every listener of the array, newest first. A listener may remove itself
    or others during its call: the position is pulled back inside the list each time, so no
    listener is called past the end and none is skipped twice. */
template <typename ListenerArray, typename Notify>
void notifyNewestFirst (const ListenerArray& listeners, Notify&& notify)
{
    int i = listeners.size();
    while (i > 0)
    {
        --i;
        if (i >= listeners.size())
        {
            i = listeners.size() - 1;
            if (i < 0)
                break;
        }
        notify (listeners.getUnchecked (i));
    }
}

} // namespace zarvo
