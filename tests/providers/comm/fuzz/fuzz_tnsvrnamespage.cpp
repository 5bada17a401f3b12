// Names pages (answer 104), the data behind a good CRC. The first byte is the number of
// tags, the second the index asked for, bit 0 of the third whether this is the last page;
// the rest is the page's data as UTF-8.

#include "providers/comm/tnsvrpage.h"
#include "providers/comm/tnsvrtagtable.h"
#include "tests/providers/comm/fuzz/fuzzcheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int tagCount = data[0];
    const int asked = data[1];
    const bool lastPage = data[2] & 1;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 3), int(size - 3));

    const TnSvrPage page = TnSvrPage::parseNames(text, lastPage, asked, tagCount);
    check(page.values().isEmpty());
    if (page.ok()) {
        check(page.error().isEmpty());
        check(asked + page.names().size() <= qMax(asked, tagCount));
        check(page.nextIndex() == asked + page.names().size());
        check(lastPage || page.nextIndex() > asked);
    } else {
        check(!page.error().isEmpty());
        check(page.names().isEmpty());
        check(page.nextIndex() == asked);
    }

    TnSvrTagTable table;
    table.create(tagCount);
    check(table.storeNames(page) == page.ok());
    check(table.size() == tagCount);
    for (int i = 0; i < page.names().size(); ++i)
        check(table.tag(asked + i).name == page.names().at(i));
    return 0;
}
