// Values and properties pages (answers 106, 107, 116), the data behind a good CRC. The
// first byte is the number of tags, the second the index asked for, bit 0 of the third
// whether this is the last page; the rest is the page's data as UTF-8.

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

    const TnSvrPage page = TnSvrPage::parseValues(text, lastPage, asked, tagCount);
    check(page.names().isEmpty());
    if (page.ok()) {
        check(page.error().isEmpty());
        for (const TnSvrPageValue &v : page.values())
            check(v.index >= 0 && v.index < tagCount);
        check(lastPage || (!page.values().isEmpty() && page.nextIndex() > asked));
    } else {
        check(!page.error().isEmpty());
        check(page.values().isEmpty());
        check(page.nextIndex() == asked);
    }

    TnSvrTagTable table;
    table.create(tagCount);
    check(table.storeValues(page) == page.ok());
    check(table.storeProps(page) == page.ok());
    check(table.size() == tagCount);
    return 0;
}
