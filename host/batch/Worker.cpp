/*
 * Serves files on the worker's side of the batch: each request read from the stream goes to the
 * handler, the stages it enters are written back as they happen, and its report follows before the
 * next request is taken.
 */
#include "host/batch/Worker.h"

#include "host/batch/Interruption.h"

#include <exception>
#include <new>

namespace vuveza::host {

int ServeFiles(ByteStream& stream, const FileHandler& handler, const RequestFailure& failure) {
    FrameReader reader;
    char buffer[1 << 14];
    for (;;) {
        const long got = stream.Read(buffer, sizeof buffer);
        if (got <= 0)
            return 0;
        reader.Append(std::string_view(buffer, static_cast<std::size_t>(got)));
        while (auto frame = reader.Next()) {
            const auto* request = std::get_if<FileRequest>(&*frame);
            if (request == nullptr)
                return 3;
            // Declared outside the try so that a failure can name the last stage entered; before
            // the first one the blame falls on "the worker".
            std::optional<Stage> stage;
            const StageSink enter = [&](Stage next) {
                stage = next;
                stream.Write(Encode(next));
            };
            const auto blame = [&] {
                return std::string(stage ? StageName(*stage) : "the worker");
            };
            IndexedReport indexed{request->index, {}};
            try {
                indexed.report = handler(*request, enter);
            } catch (const std::bad_alloc&) {
                indexed.report = failure(*request, blame() + " ran out of memory");
            } catch (const std::exception& exception) {
                indexed.report = failure(*request, blame() + " failed (" + exception.what() + ")");
            }
            // A handler that threw still gets its report sent. Interruption is looked at only
            // after that, so a finished file is reported before the loop ends.
            if (!stream.Write(Encode(indexed)) || Interruption() != 0)
                return 0;
        }
        if (reader.Damaged())
            return 3;
    }
}

} // namespace vuveza::host
