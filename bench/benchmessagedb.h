#pragma once

#include "providers/db/fb/statement.h"

#include <QString>

// The message rules and watched tags of the message-database benchmarks: rule r is
// "Авария r", tag t is "N<t>.Sost" ("Нория t") of rule 1 + t % ruleCount at place 1.
inline void fillBenchRulesAndTags(IBPP::Statement &st, int ruleCount, int tagCount)
{
    st.prepare(QStringLiteral("INSERT INTO MESLIST (IDMSG, NAME, ALARM, CLB_INP, CLF_INP, CLB_OUT, CLF_OUT, "
                              "CLB_ACK, CLF_ACK, EVENTTYPE, EVENTVAL) VALUES (?, ?, 1, 255, 0, 65280, 0, "
                              "16777215, 0, 0, 1)"));
    for (int r = 1; r <= ruleCount; ++r) {
        st.set(1, r);
        st.set(2, QStringLiteral("Авария %1").arg(r));
        st.execute();
    }
    st.prepare(QStringLiteral("INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR, IDPLACE) VALUES (?, ?, ?, ?, 1)"));
    for (int t = 1; t <= tagCount; ++t) {
        st.set(1, t);
        st.set(2, 1 + t % ruleCount);
        st.set(3, QStringLiteral("N%1.Sost").arg(t));
        st.set(4, QStringLiteral("Нория %1").arg(t));
        st.execute();
    }
}
