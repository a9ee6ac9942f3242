#include "AcfMessageThread.h"

namespace zarvo
{

AcfMessageThread::AcfMessageThread() : juce::Thread ("Zarvo message thread")
{
    startThread();
    // Callers go on to take the message-manager lock, which needs the loop to be running.
    running.wait (-1);
}

AcfMessageThread::~AcfMessageThread()
{
    auto* messageManager = juce::MessageManager::getInstance();
    messageManager->stopDispatchLoop();
    stopThread (-1);
    messageManager->setCurrentThreadAsMessageThread();
}

void AcfMessageThread::run()
{
    auto* messageManager = juce::MessageManager::getInstance();
    messageManager->setCurrentThreadAsMessageThread();
    running.signal();
    messageManager->runDispatchLoop();
}

} // namespace zarvo
