#pragma once

// Starts the crash catcher for the application: the crash-report handler,
// the pending report in the application-data folder, and the reports of
// failures caught elsewhere (CrashUploadSink). What the previous run left
// behind is sent once the event loop runs. Later calls do nothing.
void initCatcher();
