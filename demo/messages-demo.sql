/* The demo's message rules, run after providers/db/schema/messages.sql when the demo's
   message database is first made. Colours are red + 256 * green + 65536 * blue. */

/* A machine in alarm: white on red while new, black on yellow when gone, white on dark
   red once acknowledged. */
INSERT INTO MESLIST (IDMSG, NAME, ALARM, CLB_INP, CLF_INP, CLB_OUT, CLF_OUT, CLB_ACK, CLF_ACK, EVENTTYPE, EVENTVAL)
VALUES (1, 'Авария', 1, 255, 16777215, 65535, 0, 128, 16777215, 0, 4);

/* A bearing too warm (tenths of a degree): black on orange. */
INSERT INTO MESLIST (IDMSG, NAME, ALARM, CLB_INP, CLF_INP, CLB_OUT, CLF_OUT, CLB_ACK, CLF_ACK, EVENTTYPE, EVENTVAL)
VALUES (2, 'Перегрев', 1, 33023, 0, 65535, 0, 8421504, 16777215, 1, 625);

INSERT INTO MESTAGS (IDMSG, TAGNAME, DESCR) VALUES (1, 'Priem.MCHB_N1_Sost', 'Нория 1');
INSERT INTO MESTAGS (IDMSG, TAGNAME, DESCR) VALUES (1, 'Priem.MCHB_K1_Sost', 'Конвейер 1');
INSERT INTO MESTAGS (IDMSG, TAGNAME, DESCR) VALUES (1, 'Priem.MCHB_V1_Sost', 'Вентилятор аспирации');
INSERT INTO MESTAGS (IDMSG, TAGNAME, DESCR) VALUES (1, 'Trans.MCHB_K2_Sost', 'Конвейер 2');
INSERT INTO MESTAGS (IDMSG, TAGNAME, DESCR) VALUES (1, 'Trans.MCHB_S1_Sost', 'Сепаратор');
INSERT INTO MESTAGS (IDMSG, TAGNAME, DESCR) VALUES (1, 'Trans.MCHB_K3_Sost', 'Скребковый конвейер 3');
INSERT INTO MESTAGS (IDMSG, TAGNAME, DESCR) VALUES (1, 'Silos.MCHB_K4_Sost', 'Шнек 4');
INSERT INTO MESTAGS (IDMSG, TAGNAME, DESCR) VALUES (2, 'Priem.MDTA_T1_Value', 'Подшипник нории 1');

COMMIT;
