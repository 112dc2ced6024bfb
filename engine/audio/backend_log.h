#pragma once
// What the audio libraries print themselves goes to the engine's log at debug level instead of
// straight to stderr: without a sound card ALSA and OpenAL Soft would each explain at length.

namespace engine::audio {

// Before the first OpenAL call. Leaves OpenAL's own setting alone when ALSOFT_LOGLEVEL is set,
// and lets both libraries speak when the log shows debug lines.
void QuietBackendLogs();

}  // namespace engine::audio
