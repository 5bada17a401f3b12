/* The demo's users and groups, the groups' rules and the demo users' memberships. Run
   after userex-demo.sql when the demo's user store is made, and again at every start of
   the demo (tools/demousers, in one transaction), so that a run folder made by an older
   demo, or one whose administrator deleted a demo user, gets them back: the demo's three
   users are active, its three groups are there with their parents and with exactly these
   rules, and each demo user is in his group. Users, cards, groups and memberships added by
   hand stay as they are. */

/* A demo user the administrator deleted is active again, with his cards and memberships;
   one the store never had gets a password nobody knows until the start sets one. */
UPDATE USERS SET DELETED = NULL
WHERE ID = (SELECT MAX(ID) FROM USERS WHERE NAME = 'Оператор')
AND NOT EXISTS (SELECT 1 FROM USERS WHERE NAME = 'Оператор' AND DELETED IS NULL);
INSERT INTO USERS (NAME, DESCR, PSW, PLACES)
SELECT 'Оператор', 'Оператор смены', UUID_TO_CHAR(GEN_UUID()), '*' FROM RDB$DATABASE
WHERE NOT EXISTS (SELECT 1 FROM USERS WHERE NAME = 'Оператор');
UPDATE USERS SET DELETED = NULL
WHERE ID = (SELECT MAX(ID) FROM USERS WHERE NAME = 'Инженер')
AND NOT EXISTS (SELECT 1 FROM USERS WHERE NAME = 'Инженер' AND DELETED IS NULL);
INSERT INTO USERS (NAME, DESCR, PSW, PLACES)
SELECT 'Инженер', 'Инженер АСУ ТП', UUID_TO_CHAR(GEN_UUID()), '*' FROM RDB$DATABASE
WHERE NOT EXISTS (SELECT 1 FROM USERS WHERE NAME = 'Инженер');
UPDATE USERS SET DELETED = NULL
WHERE ID = (SELECT MAX(ID) FROM USERS WHERE NAME = 'Администратор')
AND NOT EXISTS (SELECT 1 FROM USERS WHERE NAME = 'Администратор' AND DELETED IS NULL);
INSERT INTO USERS (NAME, DESCR, PSW, PLACES)
SELECT 'Администратор', 'Администратор АСУ ТП', UUID_TO_CHAR(GEN_UUID()), '*' FROM RDB$DATABASE
WHERE NOT EXISTS (SELECT 1 FROM USERS WHERE NAME = 'Администратор');

INSERT INTO GROUPS (NAME, PARENT_ID) SELECT 'Операторы', 0 FROM RDB$DATABASE
WHERE NOT EXISTS (SELECT 1 FROM GROUPS WHERE NAME = 'Операторы');
INSERT INTO GROUPS (NAME, PARENT_ID) SELECT 'Инженеры', 0 FROM RDB$DATABASE
WHERE NOT EXISTS (SELECT 1 FROM GROUPS WHERE NAME = 'Инженеры');
INSERT INTO GROUPS (NAME, PARENT_ID) SELECT 'Администраторы', 0 FROM RDB$DATABASE
WHERE NOT EXISTS (SELECT 1 FROM GROUPS WHERE NAME = 'Администраторы');
UPDATE GROUPS SET PARENT_ID = 0 WHERE NAME IN ('Операторы', 'Инженеры');
/* The administrators are engineers who also administer the users. */
UPDATE GROUPS SET PARENT_ID = (SELECT MIN(ID) FROM GROUPS WHERE NAME = 'Инженеры')
WHERE NAME = 'Администраторы';

DELETE FROM GROUPRULES
WHERE GROUP_ID IN (SELECT ID FROM GROUPS WHERE NAME IN ('Операторы', 'Инженеры', 'Администраторы'));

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

INSERT INTO USERGROUPS (USER_ID, GROUP_ID, PLACES)
SELECT u.ID, g.ID, '*' FROM USERS u, GROUPS g WHERE u.NAME = 'Оператор' AND g.NAME = 'Операторы'
AND NOT EXISTS (SELECT 1 FROM USERGROUPS m WHERE m.USER_ID = u.ID AND m.GROUP_ID = g.ID);
INSERT INTO USERGROUPS (USER_ID, GROUP_ID, PLACES)
SELECT u.ID, g.ID, '*' FROM USERS u, GROUPS g WHERE u.NAME = 'Инженер' AND g.NAME = 'Инженеры'
AND NOT EXISTS (SELECT 1 FROM USERGROUPS m WHERE m.USER_ID = u.ID AND m.GROUP_ID = g.ID);
INSERT INTO USERGROUPS (USER_ID, GROUP_ID, PLACES)
SELECT u.ID, g.ID, '*' FROM USERS u, GROUPS g WHERE u.NAME = 'Администратор' AND g.NAME = 'Администраторы'
AND NOT EXISTS (SELECT 1 FROM USERGROUPS m WHERE m.USER_ID = u.ID AND m.GROUP_ID = g.ID);

COMMIT;
