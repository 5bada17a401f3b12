/* The demo's users, run after providers/db/schema/userex.sql when the demo's user store
   is first made, and followed by userex-rules.sql (their groups and rules). Their
   passwords are set by tools/demousers at every start of the demo; until then each holds a
   random value that nobody knows. Ids come from the identity columns, so that users and
   groups added later by hand do not collide with these. */

INSERT INTO USERS (NAME, DESCR, PSW, PLACES)
VALUES ('Оператор', 'Оператор смены', UUID_TO_CHAR(GEN_UUID()), '*');
INSERT INTO USERS (NAME, DESCR, PSW, PLACES)
VALUES ('Инженер', 'Инженер АСУ ТП', UUID_TO_CHAR(GEN_UUID()), '*');
INSERT INTO USERS (NAME, DESCR, PSW, PLACES)
VALUES ('Администратор', 'Администратор АСУ ТП', UUID_TO_CHAR(GEN_UUID()), '*');

/* Cards that a reader saw, for the administrator to bind to users. */
INSERT INTO CARDLOG (CODE, DT, PLACE) VALUES ('04A1B2C3D4', DATEADD(-3 DAY TO CURRENT_TIMESTAMP), 'Пульт 1');
INSERT INTO CARDLOG (CODE, DT, PLACE) VALUES ('04E5F60718', DATEADD(-5 HOUR TO CURRENT_TIMESTAMP), 'Пульт 1');
INSERT INTO CARDLOG (CODE, DT, PLACE) VALUES ('0499AABBCC', DATEADD(-20 MINUTE TO CURRENT_TIMESTAMP), 'Весовая');

COMMIT;
