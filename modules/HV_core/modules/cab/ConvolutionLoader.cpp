#include "ConvolutionLoader.h"

#include <algorithm>
#include <chrono>

namespace
{
    constexpr auto pollInterval = std::chrono::milliseconds (5);
}

ConvolutionLoader::ConvolutionLoader()
    : thread ([this] { run(); })
{
}

ConvolutionLoader::~ConvolutionLoader()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        shouldStop = true;
    }

    stopping.notify_all();
    thread.join();
}

void ConvolutionLoader::add (Client& client)
{
    const std::lock_guard<std::mutex> guard (lock);
    clients.push_back (&client);
}

void ConvolutionLoader::remove (Client& client)
{
    const std::lock_guard<std::mutex> guard (lock);
    clients.erase (std::remove (clients.begin(), clients.end(), &client), clients.end());
}

void ConvolutionLoader::run()
{
    std::unique_lock<std::mutex> guard (lock);

    while (!shouldStop)
    {
        // Turns run under the lock, so remove() waits for one in progress.
        for (auto* client : clients)
            client->runLoaderWork();

        stopping.wait_for (guard, pollInterval, [this] { return shouldStop; });
    }
}
