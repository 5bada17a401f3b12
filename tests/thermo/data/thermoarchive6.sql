/*
 * The plant's archive tables with six sensors per row, as the history dialog reads
 * them: tenths under T0 to T5; a NULL reading gives no point.
 */
CREATE TABLE at_podves (id INTEGER NOT NULL PRIMARY KEY, descr VARCHAR(40) CHARACTER SET WIN1251);
CREATE TABLE at_temper (podves_id INTEGER, dt TIMESTAMP, T0 INTEGER, T1 INTEGER, T2 INTEGER, T3 INTEGER,
                        T4 INTEGER, T5 INTEGER);

INSERT INTO at_podves (id, descr) VALUES (1, 'СК1-П1');
INSERT INTO at_podves (id, descr) VALUES (2, 'СК1-П2');

INSERT INTO at_temper VALUES (1, '2026-01-01 08:00:00', 215, 200, 190, 180, 170, 160);
INSERT INTO at_temper VALUES (1, '2026-01-01 10:00:00', 230, 210, 200, 190, 180, 170);
INSERT INTO at_temper VALUES (1, '2026-01-01 09:00:00', -35, NULL, 195, 185, 175, 165);
INSERT INTO at_temper VALUES (2, '2026-01-01 09:30:00', 100, 100, 100, 100, 100, 100);
COMMIT;
