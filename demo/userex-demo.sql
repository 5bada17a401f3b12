/* The demo's users, run after providers/db/schema/userex.sql when the demo's user store
   is first made. Their passwords are set by tools/demousers at every start of the demo;
   until then each holds a random value that nobody knows. Ids come from the identity
   columns, so that users and groups added later by hand do not collide with these. */

INSERT INTO GROUPS (NAME, PARENT_ID) VALUES ('Операторы', 0);
INSERT INTO GROUPS (NAME, PARENT_ID) VALUES ('Инженеры', 0);
/* The administrators are engineers who also administer the users. */
INSERT INTO GROUPS (NAME, PARENT_ID) SELECT 'Администраторы', ID FROM GROUPS WHERE NAME = 'Инженеры';

/* Operators command the machines; the settings of the units and the parameters of
   the plant are the engineers'; the project's administration ("Настройка": serial lines,
   databases, external programs) and the users are the administrators'. The last applying
   rule of a list decides, and a group's rules follow its parent's: a group that allows
   '*' denies what is not its own after it. */
INSERT INTO GROUPRULES (GROUP_ID, ORD, EXPR, ACCESS)
SELECT ID, 1, '*', 1 FROM GROUPS WHERE NAME = 'Операторы';
INSERT INTO GROUPRULES (GROUP_ID, ORD, EXPR, ACCESS)
SELECT ID, 2, '*~Параметры;Параметры', 0 FROM GROUPS WHERE NAME = 'Операторы';
INSERT INTO GROUPRULES (GROUP_ID, ORD, EXPR, ACCESS)
SELECT ID, 3, 'Пользователи~*', 0 FROM GROUPS WHERE NAME = 'Операторы';
/* Operators choose routes in the route dialog; editing them is the engineers'. */
INSERT INTO GROUPRULES (GROUP_ID, ORD, EXPR, ACCESS)
SELECT ID, 4, '*~Цепочки: Редактирование', 0 FROM GROUPS WHERE NAME = 'Операторы';
INSERT INTO GROUPRULES (GROUP_ID, ORD, EXPR, ACCESS)
SELECT ID, 5, 'Администрирование', 0 FROM GROUPS WHERE NAME = 'Операторы';
INSERT INTO GROUPRULES (GROUP_ID, ORD, EXPR, ACCESS)
SELECT ID, 1, '*', 1 FROM GROUPS WHERE NAME = 'Инженеры';
INSERT INTO GROUPRULES (GROUP_ID, ORD, EXPR, ACCESS)
SELECT ID, 2, 'Пользователи~*', 0 FROM GROUPS WHERE NAME = 'Инженеры';
INSERT INTO GROUPRULES (GROUP_ID, ORD, EXPR, ACCESS)
SELECT ID, 3, 'Администрирование', 0 FROM GROUPS WHERE NAME = 'Инженеры';
INSERT INTO GROUPRULES (GROUP_ID, ORD, EXPR, ACCESS)
SELECT ID, 1, 'Пользователи~*', 1 FROM GROUPS WHERE NAME = 'Администраторы';
INSERT INTO GROUPRULES (GROUP_ID, ORD, EXPR, ACCESS)
SELECT ID, 2, 'Администрирование', 1 FROM GROUPS WHERE NAME = 'Администраторы';

INSERT INTO USERS (NAME, DESCR, PSW, PLACES)
VALUES ('Оператор', 'Оператор смены', UUID_TO_CHAR(GEN_UUID()), '*');
INSERT INTO USERS (NAME, DESCR, PSW, PLACES)
VALUES ('Инженер', 'Инженер АСУ ТП', UUID_TO_CHAR(GEN_UUID()), '*');
INSERT INTO USERS (NAME, DESCR, PSW, PLACES)
VALUES ('Администратор', 'Администратор АСУ ТП', UUID_TO_CHAR(GEN_UUID()), '*');

INSERT INTO USERGROUPS (USER_ID, GROUP_ID, PLACES)
SELECT u.ID, g.ID, '*' FROM USERS u, GROUPS g WHERE u.NAME = 'Оператор' AND g.NAME = 'Операторы';
INSERT INTO USERGROUPS (USER_ID, GROUP_ID, PLACES)
SELECT u.ID, g.ID, '*' FROM USERS u, GROUPS g WHERE u.NAME = 'Инженер' AND g.NAME = 'Инженеры';
INSERT INTO USERGROUPS (USER_ID, GROUP_ID, PLACES)
SELECT u.ID, g.ID, '*' FROM USERS u, GROUPS g WHERE u.NAME = 'Администратор' AND g.NAME = 'Администраторы';

/* Cards that a reader saw, for the administrator to bind to users. */
INSERT INTO CARDLOG (CODE, DT, PLACE) VALUES ('04A1B2C3D4', DATEADD(-3 DAY TO CURRENT_TIMESTAMP), 'Пульт 1');
INSERT INTO CARDLOG (CODE, DT, PLACE) VALUES ('04E5F60718', DATEADD(-5 HOUR TO CURRENT_TIMESTAMP), 'Пульт 1');
INSERT INTO CARDLOG (CODE, DT, PLACE) VALUES ('0499AABBCC', DATEADD(-20 MINUTE TO CURRENT_TIMESTAMP), 'Весовая');

COMMIT;
