/* The demo's production rows, run after providers/db/schema/production.sql when the
   demo's production database is first made: the products in store, two batches, and the
   batch and product of each silo. */

INSERT INTO PRODUCT (NAME, DESCR) VALUES ('Пшеница 3 класса', 'Продовольственная, влажность до 14%');
INSERT INTO PRODUCT (NAME, DESCR) VALUES ('Ячмень пивоваренный', 'Сорт «Вакула»');
INSERT INTO PRODUCT (NAME, DESCR) VALUES ('Кукуруза', 'Фуражная');

INSERT INTO BATCHES (IDBATCH, DT, DESCR) VALUES (1, '01.03.2026 08:00:00', 'Партия 1/26');
INSERT INTO BATCHES (IDBATCH, DT, DESCR) VALUES (2, '03.03.2026 14:30:00', 'Партия 2/26');
/* The next batch the station draws is 3. */
ALTER SEQUENCE GEN_BATCHES_ID RESTART WITH 2;

INSERT INTO MODULES (NAME, IDBATCH, IDPROD) VALUES ('Силос 1', 1, 1);
INSERT INTO MODULES (NAME, IDBATCH, IDPROD) VALUES ('Силос 2', 2, 2);
INSERT INTO MODULES (NAME, IDBATCH, IDPROD) VALUES ('Силос 3', NULL, NULL);
/* The receiving line: its batch and product show on the receiving page. */
INSERT INTO MODULES (NAME, IDBATCH, IDPROD) VALUES ('Приёмка', 2, 1);

COMMIT;
