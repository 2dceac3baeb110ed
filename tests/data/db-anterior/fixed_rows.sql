-- Vorlim Tamberio 2: fixed rows of an empty database, valid on SQLite and PostgreSQL.
-- Load after db/schema.sql and the engine's own files; on PostgreSQL run
-- db/postgresql/after_load.sql afterwards.
-- Currency columns hold ten-thousandths of a peso (none of the rows below carries an amount).

-- Settings: one row per setting number the program reads or writes. It only updates these rows,
-- so every number must exist here (in the shared database and in the local one of each workstation).
INSERT INTO tbl_app_configuracion (Id, Nombre, Valor) VALUES
    (2, 'Nombre de la Empresa', ''),
    (3, 'Calle', ''),
    (4, 'Número Ext.', ''),
    (5, 'Contacto 1', ''),
    (6, 'Contacto 2', ''),
    (7, 'Contacto 3', ''),
    (8, 'Contacto 4', ''),
    (9, 'Lugar de Expedición', ''),
    (15, 'Razón Social', ''),
    (16, 'RFC', ''),
    (29, 'Código de Barras Directo', '0'),
    (30, 'Bloquear si no hay existencias', '0'),
    (31, 'Comisiones de vendedores sobre costo', '0'),
    (32, 'Correo: usar TLS', '1'),
    (33, 'Correo: mensaje', ''),
    (34, 'Buscar código exacto', '0'),
    (42, 'Ticket venta contado: impresora', ''),
    (46, 'Ticket venta crédito: impresora', ''),
    (53, 'Ticket venta contado: copias', '1'),
    (54, 'Ticket venta contado: modo', '2'),
    (57, 'Ticket venta crédito: copias', '1'),
    (58, 'Ticket venta crédito: modo', '2'),
    (69, 'Tipo de factura', '6'),
    (70, 'IVA (%)', '16'),
    (71, 'PAC: RFC del emisor', ''),
    (72, 'PAC: cuenta', ''),
    (73, 'PAC: password', ''),
    (115, 'Ticket devolución: imprimir', '1'),
    (116, 'Ticket devolución: previsualizar', '1'),
    (117, 'Ticket devolución: impresora', ''),
    (140, 'Número Int.', ''),
    (141, 'Colonia', ''),
    (142, 'Localidad', ''),
    (143, 'Estado', ''),
    (144, 'C.P.', ''),
    (145, 'Municipio', ''),
    (146, 'Régimen Fiscal', ''),
    (147, 'Archivo del certificado (.cer)', ''),
    (148, 'Archivo de la llave privada (.key)', ''),
    (149, 'Password de la llave privada', ''),
    (152, 'Correo: cuenta remitente', ''),
    (153, 'Correo: enviar copia a', ''),
    (154, 'Correo: servidor SMTP', ''),
    (155, 'Correo: usuario SMTP', ''),
    (156, 'Correo: password SMTP', ''),
    (157, 'Correo: puerto SMTP', ''),
    (158, 'Enviar factura por correo al timbrar', '0'),
    (159, 'Guardar XML automáticamente', '0'),
    (160, 'Permitir Repetir Códigos', '0'),
    (161, 'Actualizar Existencia en Ventas (Robusto)', '0'),
    (162, 'Timbrado 2015', '0'),
    (163, 'No pedir cantidad pagada', '0'),
    (164, 'Pedir clave de vendedor', '0'),
    (165, 'Impuestos desde ventas', '0');

-- Modules that can be granted. The users screen shows two levels: the top-level modules (Padre 0)
-- and the children of the chosen one, so no module sits deeper than that. Report drop-downs and
-- application-menu groups parent their commands; a command parents the rights of its screen.
INSERT INTO tblctrl_modulos (Id, Modulo, Padre) VALUES
    (2, 'Ventas', 0),
    (3, 'Ficha Técnica del Producto', 2),
    (4, 'Precio Especial', 2),
    (5, 'Seleccionar Cliente Para Descuento', 2),
    (6, 'Reimprimir', 2),
    (7, 'Cancelación', 2),
    (8, 'Cotización', 2),
    (10, 'Traspaso', 2),
    (11, 'Cobrar', 2),
    (12, 'Productos', 0),
    (13, 'Agregar Producto', 12),
    (14, 'Borrar Producto', 12),
    (15, 'Modificar Producto', 12),
    (16, 'Ajuste de Inventarios', 12),
    (17, 'Agregar Similar', 12),
    (18, 'Borrar Similar', 12),
    (19, 'Familias', 0),
    (20, 'Marcas y Modelos', 0),
    (21, 'Facturación', 0),
    (22, 'Generar Factura', 21),
    (23, 'Cancelar Factura', 21),
    (24, 'Proveedores', 0),
    (25, 'Agregar Proveedor', 24),
    (26, 'Borrar Proveedor', 24),
    (27, 'Modificar Proveedor', 24),
    (28, 'Compras', 0),
    (29, 'Abrir Compra', 28),
    (30, 'Guardar Compra', 28),
    (31, 'Procesar Compra', 28),
    (32, 'Clientes', 0),
    (33, 'Nuevo Cliente', 32),
    (34, 'Borrar Cliente', 32),
    (35, 'Modificar Cliente', 32),
    (36, 'Control de Crédito', 0),
    (37, 'Estado de Cuenta', 36),
    (38, 'Pagar por Cantidad y por Nota', 36),
    (39, 'Cancelación de Pagos', 36),
    (40, 'Usuarios', 80),
    (41, 'Borrar Usuario', 80),
    (42, 'Agregar Usuario', 80),
    (43, 'Modificar Usuarios y Permisos', 80),
    (44, 'Reportes de Inventarios', 0),
    (45, 'Máximos y Mínimos', 44),
    (46, 'Existencias', 44),
    (47, 'Corte de Caja', 72),
    (49, 'Cuentas Por Pagar', 0),
    (50, 'Estado de Cuenta de Proveedores', 49),
    (51, 'Cancelación de Pagos a Proveedores', 49),
    (52, 'Pagar Parcialmente', 49),
    (54, 'Sugerencia de Pedido', 44),
    (55, 'Tipo de Cambio', 2),
    (56, 'Ventas por Día', 72),
    (57, 'Pestaña Pasivos', 71),
    (58, 'Devolución y Movimientos Pasivos', 2),
    (60, 'Historial de Pagos', 36),
    (61, 'Etiquetas de Código de Barras', 82),
    (62, 'Popularidad por Familia', 72),
    (63, 'Marcas Productos', 0),
    (65, 'Egresos y Otros Ingresos', 0),
    (66, 'Categorías de Finanzas', 0),
    (67, 'Movimientos Cuentas', 0),
    (68, 'Cheques Prefechados', 0),
    (69, 'Cuentas de Bancos', 0),
    (70, 'Activos', 0),
    (71, 'Pasivos', 0),
    (72, 'Reportes de Ventas', 0),
    (73, 'Reportes de Finanzas', 0),
    (74, 'Reportes de Catálogos', 0),
    (75, 'Catálogo de Partes', 74),
    (76, 'Pagos Por Vencimiento', 73),
    (78, 'Ganancias', 73),
    (79, 'Flujo de Efectivo', 73),
    (80, 'Configuraciones', 0),
    (81, 'Configuración General', 80),
    (82, 'Herramientas', 0),
    (83, 'Balance General', 73),
    (84, 'Modificar Reportes', 0),
    (85, 'Movimientos por Producto', 44),
    (86, 'Unidades de Medida', 80),
    (87, 'Orden de Compra', 0),
    (88, 'Devoluciones a Compras', 0),
    (89, 'Elegir Nivel de Precio', 2),
    (90, 'Vender Abajo del Precio 1', 2),
    (91, 'Vendedores', 0),
    (92, 'Nuevo Vendedor', 91),
    (93, 'Modificar Vendedor', 91),
    (94, 'Borrar Vendedor', 91);

-- User 1, the administrator, who cannot be deleted. The initialisation tool replaces the empty
-- password with a salted hash of the password chosen at set-up.
INSERT INTO tblcat_usuarios (Id, Nombre, Usuario, Password) VALUES (1, 'Administrador', 'admin', '');

-- The administrator holds every module.
INSERT INTO tblrel_permisos (Usuario, Modulo)
SELECT 1, Id FROM tblctrl_modulos ORDER BY Id;

-- Product "0", the free-text line of the sale screen (its description is typed at the counter).
INSERT INTO tblcat_productos (Id, Parte, Existencia, Minimo, Maximo, Costo1, Costo2, Precio1, Precio2,
    Precio3, Precio4, Precio5, Precio1Porcentaje, Precio2Porcentaje, Precio3Porcentaje, Precio4Porcentaje,
    Precio5Porcentaje, Moneda, IVA, ClaveSAT, UnidadSAT, Marcado, Presentacion, Bloqueado, Comision)
VALUES ('0', 'Producto Libre', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'Pesos', 0, '01010101', 'H87', 0,
    'Pieza', 0, 0);

-- Counter rows (exactly one row each): last folios used, so the first document gets 1.
INSERT INTO tblctrl_consecutivos (IdNotaVenta, IdProductos) VALUES (0, 0);
INSERT INTO Tbl_App_Consecutivos (FacturaSerie, FacturaConsecutivo, FacturaPagosConsecutivo, FechaActual,
    Productos, Factureya, OrdenesProduccion, Notas, Remisiones)
VALUES ('', 0, 0, NULL, 0, 0, 0, 0, 0);

-- Exchange rate (exactly one row), pesos per dollar. 0 means "not set yet": the store enters
-- its rate in "Tipo de Cambio" before selling products priced in dollars.
INSERT INTO tblctrl_tipodecambio (TipoCambio) VALUES (0);
