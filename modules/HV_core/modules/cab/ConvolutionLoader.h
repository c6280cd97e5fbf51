#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

/** A background thread that does the slow part of loading a response (resampling, transforming)
    for the convolvers registered with it. Every few milliseconds it gives each of them a turn to
    look for work; the audio thread leaves work behind without waking it, so it never signals or
    locks anything.
*/
class ConvolutionLoader
{
public:
    /** Something with loading work to do on this thread. */
    class Client
    {
    public:
        virtual ~Client() = default;

        /** On the loader's thread: does whatever work is waiting. */
        virtual void runLoaderWork() = 0;
    };

    ConvolutionLoader();
    ~ConvolutionLoader();

    /** Off the audio thread. */
    void add (Client& client);

    /** Off the audio thread; returns once no turn of client's is running or will run. */
    void remove (Client& client);

private:
    void run();

    std::mutex lock;
    std::condition_variable stopping;
    std::vector<Client*> clients;
    bool shouldStop = false;
    std::thread thread;
};
