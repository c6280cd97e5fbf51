# Ardour reads the view's size once, right after attaching it, and keeps that as the least size of
# its plug-in window (a GTK size request): the window manager and the face's corner can then make
# the window no smaller than it opened. The wrapper copy (Vst3StateTrailer.cmake) answers that one
# read in Ardour with the editor's smallest size at its fixed aspect; every other read, and every
# other host, gets the view's size as before. Operates on the copy's text in _source.

set(_size_read [=[
        tresult PLUGIN_API getSize (ViewRect* size) override
        {
]=])
set(_size_read_checked [=[
        tresult PLUGIN_API getSize (ViewRect* size) override
        {
            if (std::exchange (reportSmallestSizeOnce, false) && size != nullptr && component != nullptr)
            {
                if (auto* editor = component->pluginEditor.get())
                {
                    if (auto* constrainer = editor->getConstrainer())
                    {
                        const auto width = constrainer->getMinimumWidth();
                        const auto ratio = constrainer->getFixedAspectRatio();
                        const auto height = ratio > 0.0 ? (int) ((double) width / ratio) : constrainer->getMinimumHeight();
                        const auto smallest = component->getLocalArea (editor, Rectangle<int> (width, height));
                        *size = convertToHostBounds ({ 0, 0, smallest.getWidth(), smallest.getHeight() });
                        return kResultTrue;
                    }
                }
            }

]=])
set(_attach_end [=[
            component->resizeHostWindow();
            attachedToParent();
]=])
set(_attach_end_checked [=[
            component->resizeHostWindow();
            attachedToParent();

            // Ardour's next read of the size sets its window's least size.
            reportSmallestSizeOnce = getHostType().isArdour();
]=])
set(_members [=[
        //==============================================================================
        ScopedJuceInitialiser_GUI libraryInitialiser;

       #if JUCE_LINUX || JUCE_BSD
        SharedResourcePointer<MessageThread> messageThread;
]=])
set(_members_checked [=[
        //==============================================================================
        bool reportSmallestSizeOnce = false;
        ScopedJuceInitialiser_GUI libraryInitialiser;

       #if JUCE_LINUX || JUCE_BSD
        SharedResourcePointer<MessageThread> messageThread;
]=])

foreach(_part size_read attach_end members)
    string(FIND "${_source}" "${_${_part}}" _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "${_wrapper} is not the version whose view size this build adapts to Ardour (${_part})")
    endif()
    string(REPLACE "${_${_part}}" "${_${_part}_checked}" _source "${_source}")
endforeach()
