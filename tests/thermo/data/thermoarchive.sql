/*
 * The archive tables of a plant's own thermometry system, as the history reads them:
 * suspensions in at_podves, readings in tenths under T0, T1, ... in at_temper. The program
 * never creates or fills them; this fixture stands for the system that does.
 */
CREATE TABLE at_podves (id INTEGER NOT NULL PRIMARY KEY, descr VARCHAR(40) CHARACTER SET WIN1251);
CREATE TABLE at_temper (podves_id INTEGER, dt TIMESTAMP, T0 INTEGER, T1 INTEGER, T2 INTEGER);

INSERT INTO at_podves (id, descr) VALUES (1, 'СК1-П1');
INSERT INTO at_podves (id, descr) VALUES (2, 'СК1-П2');

/* Out of order on purpose: the history sorts by time. */
INSERT INTO at_temper VALUES (1, '2026-01-01 10:00:00', 230, 210, 200);
INSERT INTO at_temper VALUES (1, '2026-01-01 08:00:00', 215, 200, 190);
INSERT INTO at_temper VALUES (1, '2026-01-01 09:00:00', -35, NULL, 195);
INSERT INTO at_temper VALUES (1, NULL, 999, 999, 999);
INSERT INTO at_temper VALUES (1, '2026-01-02 08:00:00', 300, 300, 300);
INSERT INTO at_temper VALUES (2, '2026-01-01 09:00:00', 100, 100, 100);
COMMIT;
