// The main of a fuzz target's corpus test: feeds the target's entry every file of the
// folders (or the files) named on the command line, once each, in name order. A crash or
// a failed check inside the entry ends the program abnormally; a corpus without any file
// fails too, so that a mistyped folder cannot pass unnoticed.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool runFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    std::fprintf(stderr, "%s (%d bytes)\n", qPrintable(path), int(bytes.size()));
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    int ran = 0;
    for (int a = 1; a < argc; ++a) {
        const QString arg = QFile::decodeName(argv[a]);
        QStringList files;
        if (QFileInfo(arg).isDir()) {
            const QDir dir(arg);
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
                files << dir.filePath(name);
        } else {
            files << arg;
        }
        for (const QString &path : files) {
            if (!runFile(path))
                return 1;
            ++ran;
        }
    }
    std::fprintf(stderr, "%d inputs\n", ran);
    return ran > 0 ? 0 : 1;
}
